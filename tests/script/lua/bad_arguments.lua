-- Every bound function given wrong argument types: the call fails as a
-- script error, the application keeps running.
local calls = {
  function() GotoRoom({}) end,
  function() PushRoom(nil) end,
  function() PopUntil(function() end) end,
  function() ElkIsLegalUTF8String() end,
  function() FileExists({}) end,
  function() dofile(nil) end,
  function() Help("many") end,
}
for i, call in ipairs(calls) do
  local ok, message = pcall(call)
  assert(not ok, "call " .. i .. " should fail")
  assert(string.find(message, "argument", 1, true), "call " .. i .. ": " .. tostring(message))
end
local function deep(n) return deep(n + 1) + 1 end
assert(not pcall(deep, 1))
print("LUA TEST PASSED")
