#pragma once
// Wildcard patterns of directory listings and event removal: letters compare
// without regard to case; "*" any run, "?" one character, "[a-z]" a set (with
// "!" first: not in the set), "`" makes the next character literal, and
// several patterns joined by ";" match when one of them does.

/// A "[" without a closing "]" is an ordinary character; an empty pattern
/// (also between two ";") matches only the empty text.
bool ElkWildcardMatch(const char* pattern, const char* text);
