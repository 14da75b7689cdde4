#include "media/CxAudioSubTitle.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/CxFileSystem.h"
#include "graphics/CxDisplayObject.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawText.h"

namespace {

// The duration before a line's first comma: a decimal number, cut to the
// range a timer can hold; anything negative asks for the text's own length.
int ParseDuration(const std::string& field, size_t textBytes) {
  errno = 0;
  // strtoll reads only the leading digits, so a field with no number gives 0 ms, and an
  // out-of-range one saturates before the cut to kMaxDuration.
  const long long value = std::strtoll(field.c_str(), nullptr, 10);
  if (value < 0) {
    // Any negative value, not only -1, asks for 50 ms per text byte: "-1" before a 20-byte text
    // gives 1000 ms.
    const long long fromText = static_cast<long long>(textBytes) * CxAudioSubTitle::kMsPerByte;
    return static_cast<int>(std::min<long long>(fromText, CxAudioSubTitle::kMaxDuration));
  }
  return static_cast<int>(std::min<long long>(value, CxAudioSubTitle::kMaxDuration));
}

}  // namespace

CxAudioSubTitle::CxAudioSubTitle() : m_text(std::make_unique<CxDrawText>()) {}

CxAudioSubTitle::~CxAudioSubTitle() {
  // The strip leaves the screen before the sound leaves the sound list.
  Stop();
}

int CxAudioSubTitle::Open(const char* name) {
  Close();
  std::string bytes;
  // A file that cannot be read leaves the list empty, and the name is still set.
  if (name && ElkFsReadWholeFile(name, &bytes) == kErrNone) OpenMemory(bytes.data(), bytes.size(), false);
  SetName(name ? name : "");
  return GetError();
}

int CxAudioSubTitle::OpenMemory(const void* bytes, size_t size, bool borrow) {
  Close();
  const char* text = static_cast<const char*>(bytes);
  size_t start = 0;
  while (text && start < size) {
    size_t end = start;
    while (end < size && text[end] != '\n' && text[end] != '\0') ++end;
    std::string line(text + start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t comma = line.find(',');
    // Reading stops at the first line without a comma, so an empty line ends the file and all
    // lines after it are dropped.
    if (comma == std::string::npos) break;
    size_t first = comma + 1;
    while (first < line.size() && line[first] == ' ') ++first;
    CLineOfText entry;
    entry.text = line.substr(first).c_str();
    // Only the text after the skipped spaces and the stripped CR is counted. "-1,  Hi\r" gives 2
    // bytes, so 100 ms.
    entry.duration = ParseDuration(line.substr(0, comma), line.size() - first);
    m_lines.push_back(entry);
    // A zero byte ends the text even when size reaches further.
    if (end >= size || text[end] == '\0') break;
    start = end + 1;
  }
  return GetError();
}

int CxAudioSubTitle::Close() {
  Stop();
  m_lines.clear();
  return GetError();
}

bool CxAudioSubTitle::LineIsOver() const {
  return m_lineTimer.IsRunning() && m_lineTimer.HasEnd() && m_lineTimer.Remaining() <= 0;
}

void CxAudioSubTitle::CatchUp() {
  while (m_running && LineIsOver() && m_current + 1 < static_cast<int>(m_lines.size())) ShowLine(m_current + 1);
}

bool CxAudioSubTitle::IsDone() const {
  if (!m_running) return true;
  // A waiting play asks only this while it waits: the lines move on here too.
  const_cast<CxAudioSubTitle*>(this)->CatchUp();
  // Done only when the last line is on screen and its time is up.
  return m_current + 1 >= static_cast<int>(m_lines.size()) && LineIsOver();
}

int CxAudioSubTitle::Update() {
  CxSound::Update();
  CatchUp();
  // CatchUp never passes the last line, so a line that is still over here can only be the last
  // one, and the play ends.
  if (m_running && LineIsOver()) Stop();
  return 0;
}

void CxAudioSubTitle::ShowLine(int index) {
  m_current = index;
  const CLineOfText& line = m_lines[static_cast<size_t>(index)];
  m_text->SetText(line.text.c_str());
  m_lineTimer.Start(static_cast<uint32_t>(line.duration));
}

int CxAudioSubTitle::PlatformStart() {
  // Without lines nothing is shown and m_running stays false, so IsDone reports done at once.
  if (m_lines.empty()) return 0;
  CxDisplayObject* root = CxDisplayTree::Root();
  const CxSize screen = root ? root->GetSize() : CxSize{0, 0};
  // The strip spans the full width at the bottom: on a 640×480 root it sits at y 440 and measures
  // 640×40. With no root the size is 0×0, and the strip lands at y -40.
  m_text->Create(0, screen.height - kStripHeight, screen.width, kStripHeight, nullptr, 0);
  m_text->SetDepth(8);
  m_text->SetTextFlags(kTextCenter | kTextVCenter | kTextWordWrap);
  m_text->SetFont(kDefaultFontHandle);
  m_text->SetZOrder(0);
  m_text->SetBackgroundColor(0xFFFFFFFFu);
  m_running = true;
  ShowLine(0);
  if (root) m_text->AttachTo(root);
  m_text->Show();
  return 0;
}

int CxAudioSubTitle::PlatformStop() {
  m_lineTimer.Stop();
  // Only a running strip is hidden and detached, so stopping one that never started, or had no
  // lines, touches nothing on screen.
  if (m_running) {
    m_text->Hide();
    m_text->Detach();
  }
  m_running = false;
  return 0;
}

int CxAudioSubTitle::PlatformPause() {
  // Pausing the timer keeps the rest of the line's time for Resume.
  m_lineTimer.Pause();
  return 0;
}

int CxAudioSubTitle::PlatformResume() {
  m_lineTimer.Resume();
  return 0;
}
