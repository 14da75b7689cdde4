/*
 * Keeps one process-wide registry of event channels, priority-ordered listeners and named event
 * creators. Each channel holds a queue of event pointers it does not own. ElkProcessChannels,
 * installed as an idle function while any listener exists, steps each active channel: it begins
 * the front event and, once that is done, calls OnFinished, pops it, tells the listeners watching
 * that channel, then deletes or resets it. Flushing or destroying a channel aborts and unqueues
 * its events; an in-call stack lets an event whose code is still running be finished by Step only
 * after that code returns. Events are also built from texts "prefix.name(args)" by splitting them
 * and asking a creator.
 */
#include "script/CxEvent.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "base/CxIdleFunctions.h"
#include "core/CxDynamicArray.h"
#include "core/CxLog.h"
#include "core/CxWildcard.h"
#include "script/CxInterpolator.h"

namespace {

// Pausing pauses only the front event and remembers it; resuming resumes it only if it is still at
// the front, because it may have finished or been flushed in between.
class Channel : public CxPauseResume {
public:
  explicit Channel(CxChannelHandle handle) : handle(handle) {}
  void OnPause() override {
    pausedEvent = queue.empty() ? nullptr : queue.front();
    if (pausedEvent) pausedEvent->Pause();
  }
  void OnResume() override {
    if (pausedEvent && !queue.empty() && queue.front() == pausedEvent) pausedEvent->Resume();
    pausedEvent = nullptr;
  }
  // Clearing pausedEvent here keeps OnResume from touching an event that left the queue and may
  // already be deleted.
  void Erase(CxEvent* event) {
    queue.erase(std::remove(queue.begin(), queue.end(), event), queue.end());
    if (pausedEvent == event) pausedEvent = nullptr;
  }

  const CxChannelHandle handle;
  std::deque<CxEvent*> queue;  // borrowed: each event knows its channel
  CxEvent* pausedEvent = nullptr;
  // True while the handle sits in Registry::active; Post sets it, and ElkProcessChannels clears it
  // once the queue is found empty.
  bool active = false;
};

struct Registry {
  std::map<CxChannelHandle, std::unique_ptr<Channel>> channels;
  CxDynamicArray<CxChannelHandle> active;  // in the order they became active
  // Starts at 1 and skips 0 on wrap-around.
  CxChannelHandle nextHandle = 1;
  CxDynamicArray<CxEventListener*> listeners;
  struct Definition {
    char name[32];
    CxEventCreator* creator;
  };
  std::vector<Definition> definitions;
  // The channels whose front event's code is running now (innermost last),
  // with whether a flush took that event out meanwhile.
  struct InCall {
    CxChannelHandle handle;
    CxEvent* event;
    bool drained;
  };
  std::vector<InCall> inCall;
};

// A function-local static, so the registry is built on first use, whichever static initialiser
// reaches it first.
Registry& R() {
  static Registry registry;
  return registry;
}

Channel* Find(CxChannelHandle handle) {
  auto it = R().channels.find(handle);
  return it == R().channels.end() ? nullptr : it->second.get();
}

void ChannelIdle() { ElkProcessChannels(); }

// The one place a channel deletes the events it owns: those posted with
// kDeleteWhenFinished (the others belong to whoever posted them).
void Finish(CxEvent* event) {
  if (event->GetFlags() & CxEvent::kDeleteWhenFinished) delete event;
  else event->Reset();
}

bool IsInCall(CxChannelHandle handle) {
  for (const Registry::InCall& call : R().inCall)
    if (call.handle == handle) return true;
  return false;
}

// Marks the channel as running its front event's code for the guard's life.
// An event's code may run main-loop iterations (a script that opens a modal
// dialog or an error box): the channel is not stepped from inside them, so
// the event is neither begun twice nor finished and deleted under its own
// feet; a flush meanwhile leaves its deletion to the guard's owner.
class InCallGuard {
public:
  // The destructor shrinks the stack back to this index, dropping this entry and any pushed by
  // deeper nested guards.
  InCallGuard(CxChannelHandle handle, CxEvent* event) : m_index(R().inCall.size()) {
    R().inCall.push_back(Registry::InCall{handle, event, false});
  }
  ~InCallGuard() { R().inCall.resize(m_index); }
  InCallGuard(const InCallGuard&) = delete;
  InCallGuard& operator=(const InCallGuard&) = delete;
  void SetEvent(CxEvent* event) { R().inCall[m_index].event = event; }
  /// Whether a flush took the event out while its code ran.
  bool Drained() const { return R().inCall[m_index].drained; }

private:
  size_t m_index;
};

// Runs the channel until it waits: one finished event, or more while the
// finished events carry the continue flag.
void Step(CxChannelHandle handle) {
  // A nested main loop run by an event's code reaches here again for the same channel and must
  // leave it alone.
  if (IsInCall(handle)) return;
  InCallGuard guard(handle, nullptr);
  for (;;) {
    Channel* channel = Find(handle);
    if (!channel || channel->queue.empty() || channel->IsPaused()) return;
    CxEvent* event = channel->queue.front();
    // With the event recorded, a flush during Begin, IsDone or OnFinished only marks it drained
    // instead of finishing it under its own code.
    guard.SetEvent(event);
    if (event->IsPaused()) return;
    if (!event->IsStarted()) event->Begin();
    // Drained: the flush already aborted and unqueued it, so only the delete or reset is left,
    // done now that Begin has returned.
    if (guard.Drained()) return Finish(event);
    // Begin may have flushed the channel or removed the event.
    channel = Find(handle);
    if (!channel || channel->queue.empty() || channel->queue.front() != event) return;
    const bool done = event->IsDone();
    if (guard.Drained()) return Finish(event);
    if (!done) return;
    // Read before OnFinished, so flag changes made there do not decide whether the loop goes on.
    const bool continues = (event->GetFlags() & CxEvent::kContinue) != 0;
    event->OnFinished();
    if (guard.Drained()) return Finish(event);
    guard.SetEvent(nullptr);  // off the queue from here: a flush no longer sees it
    channel = Find(handle);
    // Popped only if it is still the front; code run above may have reordered or emptied the
    // queue.
    if (channel && !channel->queue.empty() && channel->queue.front() == event) channel->queue.pop_front();
    CxDynamicArrayIterator<CxEventListener*> walk(R().listeners);
    for (walk.First(); walk.Valid(); walk.Next()) {
      CxEventListener* listener = walk.Current();
      if (listener->Watches(handle) && listener->OnEvent(handle, event)) break;
    }
    // An event posted back to this channel by a listener stays queued.
    channel = Find(handle);
    // Searched again because a listener may have posted the event back onto this channel, in which
    // case it is neither finished nor reset.
    const bool reposted =
        channel && std::find(channel->queue.begin(), channel->queue.end(), event) != channel->queue.end();
    if (!reposted) {
      if (event->GetChannel() == handle) event->SetChannel(0);
      Finish(event);
    }
    // Example: A (kContinue) then B: A finishes, B begins in the same call; the loop stops at an
    // event that is not done or after a finished event without kContinue.
    if (!continues) return;
  }
}

// A flush of an event whose code is running: it is aborted and taken out
// now, and finished (deleted or reset) once its code has returned.
bool DeferForRunningCode(CxChannelHandle handle, CxEvent* event) {
  // Matches only an entry for this exact event on this channel; once Step has taken the event off
  // the queue, its entry holds null and never matches.
  for (Registry::InCall& call : R().inCall) {
    if (call.handle != handle || call.event != event) continue;
    call.drained = true;
    return true;
  }
  return false;
}

// With keepFront the front event is set aside before the loop and put back afterwards, so it keeps
// running untouched.
void Drain(Channel* channel, bool keepFront) {
  CxEvent* front = nullptr;
  if (keepFront && !channel->queue.empty()) {
    front = channel->queue.front();
    channel->queue.pop_front();
  }
  const CxChannelHandle handle = channel->handle;
  // Looked up on every pass, since Abort, OnRemoved or Finish may run code that destroys the
  // channel.
  while (Channel* c = Find(handle)) {
    if (c->queue.empty()) break;
    CxEvent* event = c->queue.front();
    if (event->IsStarted() && !event->IsDone()) event->Abort();
    // Unqueue erases the event from the queue, which is what moves the loop on to the next one.
    event->Unqueue();
    if (!DeferForRunningCode(handle, event)) Finish(event);
  }
  if (front) {
    if (Channel* c = Find(handle)) c->queue.push_front(front);
  }
}

}  // namespace

// --- CxEvent -------------------------------------------------------------------

CxEvent::~CxEvent() {
  // Deleting an event that is still queued leaves no dangling pointer in its channel; channel 0
  // finds nothing.
  if (Channel* channel = Find(m_channel)) channel->Erase(this);
}

int CxEvent::Post(CxChannelHandle handle) {
  Channel* channel = Find(handle);
  if (!channel) return ReportError(kErrInvalidArgument, "CxEvent::Post(nChannelID) - nChannelID is not a valid event channel");
  // Reactivating appends the channel to the active list only once, so a channel already active
  // keeps its place in the stepping order.
  if (!channel->active) {
    channel->active = true;
    R().active.Add(handle);
  }
  channel->queue.push_back(this);
  m_channel = handle;
  return SetErrorCode(0);
}

void CxEvent::Unqueue() {
  OnRemoved();
  if (Channel* channel = Find(m_channel)) channel->Erase(this);
  m_channel = 0;
}

// --- listeners ------------------------------------------------------------------

CxEventListener::CxEventListener(int priority) : m_priority(priority) {
  auto& listeners = R().listeners;
  // The first listener installs the channel idle function; the destructor removes it when the last
  // one goes.
  if (listeners.Count() == 0) ElkAddIdleFunction(&ChannelIdle);
  int at = listeners.Count();
  // Example: existing priorities [-1, 5, 0], new 4: 5 is not lower, 0 is, so it lands at index 2,
  // giving [-1, 5, 4, 0]. Existing -1 entries are never counted as lower, and a new 0 is appended
  // at the end.
  if (priority == -1) {
    at = 0;
  } else if (priority != 0) {
    for (int i = 0; i < listeners.Count(); ++i) {
      if (listeners[i]->m_priority < priority && listeners[i]->m_priority != -1) {
        at = i;
        break;
      }
    }
  }
  listeners.InsertAt(at, this);
}

CxEventListener::~CxEventListener() {
  R().listeners.Remove(this);
  if (R().listeners.Count() == 0) ElkRemoveIdleFunction(&ChannelIdle);
}

void CxEventListener::Watch(CxChannelHandle channel) {
  // A channel is stored once, however often it is watched.
  if (!Watches(channel)) m_channels.push_back(channel);
}

void CxEventListener::Unwatch(CxChannelHandle channel) {
  m_channels.erase(std::remove(m_channels.begin(), m_channels.end(), channel), m_channels.end());
}

bool CxEventListener::Watches(CxChannelHandle channel) const {
  return std::find(m_channels.begin(), m_channels.end(), channel) != m_channels.end();
}

// --- channels -------------------------------------------------------------------

CxChannelHandle ElkCreateChannel() {
  const CxChannelHandle handle = R().nextHandle++;
  if (R().nextHandle == 0) R().nextHandle = 1;  // 0 always means "none"
  R().channels[handle] = std::make_unique<Channel>(handle);
  return handle;
}

int ElkDestroyChannel(CxChannelHandle handle) {
  Channel* channel = Find(handle);
  if (!channel)
    return ElkReportError(kErrInvalidArgument, "CxEvent::DestroyChannel(nChannelID) - nChannelID is not a valid event channel");
  // Draining first lets events be aborted, unqueued and finished while their channel can still be
  // found.
  Drain(channel, false);
  R().active.Remove(handle);
  R().channels.erase(handle);
  return 0;
}

int ElkFlushChannel(CxChannelHandle handle) {
  Channel* channel = Find(handle);
  if (!channel)
    return ElkReportError(kErrInvalidArgument, "CxEvent::FlushChannel(nChannelID) - nChannelID is not a valid event channel");
  // An inactive channel has been found empty and nothing has been posted to it since, so there is
  // nothing to drain.
  if (channel->active) Drain(channel, false);
  return 0;
}

int ElkFlushRemainingEvents(CxChannelHandle handle) {
  Channel* channel = Find(handle);
  if (!channel)
    return ElkReportError(
        16, "CxEvent::FlushRemainingEvents(nChannelID) - nChannelID is not a valid event channel");
  if (channel->active) Drain(channel, true);
  return 0;
}

bool ElkIsChannelEmpty(CxChannelHandle handle) {
  Channel* channel = Find(handle);
  // Unknown or destroyed handles count as empty, so a CWaitForChannelEvent on a destroyed channel
  // finishes.
  return !channel || channel->queue.empty();
}

void ElkPauseChannel(CxChannelHandle handle) {
  if (Channel* channel = Find(handle)) channel->Pause();
}

void ElkResumeChannel(CxChannelHandle handle) {
  if (Channel* channel = Find(handle)) channel->Resume();
}

bool ElkIsChannelPaused(CxChannelHandle handle) {
  Channel* channel = Find(handle);
  return channel && channel->IsPaused();
}

bool ElkIsChannel(CxChannelHandle handle) { return Find(handle) != nullptr; }

int ElkChannelEventCount(CxChannelHandle handle) {
  Channel* channel = Find(handle);
  return channel ? static_cast<int>(channel->queue.size()) : 0;
}

// Channels are stepped in activation order.
void ElkProcessChannels() {
  auto& active = R().active;
  {
    CxDynamicArrayIterator<CxChannelHandle> walk(active);
    for (walk.First(); walk.Valid(); walk.Next()) Step(walk.Current());
  }
  // Walking backwards keeps RemoveAt from shifting entries not yet visited. Destroyed or empty
  // channels leave the list; an empty one is marked inactive, so its next Post appends it again.
  for (int i = active.Count() - 1; i >= 0; --i) {
    Channel* channel = Find(active[i]);
    if (channel && !channel->queue.empty()) continue;
    if (channel) channel->active = false;
    active.RemoveAt(i);
  }
}

// --- creation from text -------------------------------------------------------------

void ElkRegisterEventCreator(const char* name, CxEventCreator* creator) {
  if (!name || !creator) return;
  for (auto& definition : R().definitions) {
    if (ElkCompareNoCase(definition.name, name) == 0) {
      definition.creator = creator;
      return;
    }
  }
  Registry::Definition definition{};
  // The zeroed Definition keeps the terminator; longer names are cut to 31 characters, and lookups
  // compare against the cut name.
  std::strncpy(definition.name, name, sizeof definition.name - 1);
  definition.creator = creator;
  R().definitions.push_back(definition);
}

void ElkRemoveEventCreator(CxEventCreator* creator) {
  auto& list = R().definitions;
  list.erase(std::remove_if(list.begin(), list.end(), [creator](const auto& d) { return d.creator == creator; }),
             list.end());
}

void ElkRemoveEventCreators(const char* pattern) {
  auto& list = R().definitions;
  // Every definition whose name matches the pattern is removed.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [pattern](const auto& d) { return ElkWildcardMatch(pattern, d.name); }),
             list.end());
}

CxEventCreator* ElkFindEventCreator(const char* name) {
  if (!name) return nullptr;
  for (const auto& definition : R().definitions)
    if (ElkCompareNoCase(definition.name, name) == 0) return definition.creator;
  return nullptr;
}

// Example: "  Ui.Show ( a , , b )" gives prefix "Ui", name "Show" and arguments "a", "" and "b".
// The first '.' is used, so "a.b.c(x)" gives name "b.c", and "f(1.5)" fails because its '.'
// follows '('. Without ')' the arguments run to the end of the text, and "x.y()" gives no
// arguments.
bool ElkSplitEventText(const char* text, CxString* prefix, CxString* name, std::vector<CxString>* arguments) {
  const CxString source(text);
  const int dot = source.Find('.');
  const int open = source.Find('(');
  if (dot < 0 || open < 0 || open < dot) return false;
  *prefix = source.Left(dot);
  prefix->TrimLeft(" \t");
  *name = source.Mid(dot + 1, open - dot - 1);
  name->TrimRight(" \t");
  int close = source.Find(')', open);
  if (close < 0) close = source.Length();
  const CxString inside = source.Mid(open + 1, close - open - 1);
  arguments->clear();
  int start = 0;
  for (;;) {
    const int comma = inside.Find(',', start);
    CxString argument = inside.Mid(start, (comma < 0 ? inside.Length() : comma) - start);
    argument.TrimLeft(" \t");
    argument.TrimRight(" \t");
    if (comma < 0) {
      if (!argument.IsEmpty()) arguments->push_back(argument);  // an empty last argument is dropped
      break;
    }
    arguments->push_back(argument);
    start = comma + 1;
  }
  return true;
}

// A creator passed in gets the first try; when it returns null, the definition named by the prefix
// is asked. An unknown prefix yields null with no error; the error is reported only when that
// definition returns null.
std::unique_ptr<CxEvent> ElkCreateEvent(const char* text, const CxInterpolator* variables, CxEventCreator* creator) {
  if (!text) return nullptr;
  const CxString expanded = variables ? variables->Expand(text) : CxString(text);
  CxString prefix, name;
  std::vector<CxString> arguments;
  if (!ElkSplitEventText(expanded, &prefix, &name, &arguments)) return nullptr;
  if (creator) {
    if (std::unique_ptr<CxEvent> event = creator->CreateEvent(prefix, name, arguments)) return event;
  }
  CxEventCreator* definition = ElkFindEventCreator(prefix);
  if (!definition) return nullptr;
  std::unique_ptr<CxEvent> event = definition->CreateEvent(prefix, name, arguments);
  if (!event) {
    // The error's own text does not say which text failed; the log does.
    ElkLog("No event was made from \"%s\"", expanded.c_str());
    ElkReportError(kErrUnknown, "Event Create Procedure returned NULL");
  }
  return event;
}
