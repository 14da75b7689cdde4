/*
 * Keeps every live movie in one process-wide list and drives them through their movie drivers.
 * Open asks the driver registry for a driver, sets up a surface and sizes the sprite to it. Play
 * rewinds, shows the sprite, sends "Play" and then either does one Update or runs a modal loop.
 * IdleFunction calls Update for each live, playing, unpaused movie; Update decodes the next due
 * frame, reports its changed rectangles and ends a non-looping movie. Stop notifies the listener,
 * and a shared alive flag lets Play detect that the movie was deleted during its modal loop.
 */
#include "media/CxMovie.h"

#include <algorithm>
#include <vector>

#include "base/CxIdleFunctions.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "media/CxMovieDriver.h"

namespace {

// A function-local static, so the list exists before the first movie is constructed, whatever the
// order of static initialisation.
std::vector<CxMovie*>& Movies() {
  static std::vector<CxMovie*> movies;
  return movies;
}

bool IsLive(const CxMovie* movie) {
  const std::vector<CxMovie*>& movies = Movies();
  return std::find(movies.begin(), movies.end(), movie) != movies.end();
}

}  // namespace

CxMovie::CxMovie() {
  // The idle function is registered only when the list goes from empty to one movie, and the
  // destructor removes it when the list empties again, so it is registered exactly while some
  // movie exists.
  if (Movies().empty()) ElkAddIdleFunction(&CxMovie::IdleFunction);
  Movies().push_back(this);
}

CxMovie::~CxMovie() {
  *m_alive = false;
  // The alive flag is cleared before Close, so a modal Play further up the stack sees the deletion
  // when DoModal returns; Close may still notify the listener through Stop.
  Close();
  std::vector<CxMovie*>& movies = Movies();
  movies.erase(std::remove(movies.begin(), movies.end(), this), movies.end());
  if (movies.empty()) ElkRemoveIdleFunction(&CxMovie::IdleFunction);
}

int CxMovie::MovieCount() { return static_cast<int>(Movies().size()); }

void CxMovie::IdleFunction() {
  // A listener told of a stop may delete movies: walk a copy, skip the dead.
  const std::vector<CxMovie*> movies = Movies();
  for (CxMovie* movie : movies)
    if (IsLive(movie) && movie->IsPlaying() && movie->GetPauseCount() <= 0) movie->Update();
}

bool ElkIsAnyMoviePlaying() {
  // Tests only the playing flag, not the pause count, so a paused movie that has not been stopped
  // still counts.
  for (const CxMovie* movie : Movies())
    if (movie->IsPlaying()) return true;
  return false;
}

// --- input -----------------------------------------------------------------

void CxMovie::Skip() {
  // In a modal play, ending the loop lets Play itself stop and possibly dismiss the movie; a
  // background movie is stopped and hidden here.
  if (m_flags & kRunningModal) {
    EndModalLoop();
  } else {
    Stop();
    Hide();
  }
}

void CxMovie::OnKeyHit(int key, int flags) {
  if (IsSkippable()) Skip();
  else CxDialogBox::OnKeyHit(key, flags);
}

void CxMovie::OnLButtonDown(int flags, const CxPoint& point) {
  if (IsSkippable()) Skip();
  else CxDialogBox::OnLButtonDown(flags, point);
}

void CxMovie::OnRButtonDown(int flags, const CxPoint& point) {
  if (IsSkippable()) Skip();
  else CxDialogBox::OnRButtonDown(flags, point);
}

// --- frames ----------------------------------------------------------------

int CxMovie::SetFrameCount(int n) { return m_error; }

int CxMovie::GetFrameCount() const { return m_driver ? m_driver->GetFrameCount() : 0; }

int CxMovie::SetFrame(int frame) {
  // Without a driver the frame is not stored at all.
  if (!m_driver) return m_error;
  const int count = m_driver->GetFrameCount();
  // Only negative frames wrap, counting from the end: with 10 frames, -1 gives ((-1 % 10) + 10) %
  // 10 = 9 and -11 gives 9 too. Frames of count or more, and any frame of a movie with 0 frames,
  // pass through unchanged.
  if (frame < 0 && count > 0) frame = ((frame % count) + count) % count;
  m_frame = frame;
  m_driver->GotoFrame(frame);
  return m_error;
}

int CxMovie::GetFrame() const { return m_driver ? m_driver->GetCurrentFrame() : 0; }

void CxMovie::SetVolume(int volume, int track) {
  if (m_driver) m_driver->SetVolume(volume, track);
}

// --- opening and playing ---------------------------------------------------

int CxMovie::Open(const char* fileName, CxDrawSurface* surface) {
  // Closing first means a reopen drops the previous driver and surface, and clearing the error
  // keeps an earlier failure from blocking this open.
  Close();
  m_error = 0;
  if (!fileName || !*fileName) return ReportError(kErrInvalidArgument);
  const int driverFlags = ((m_flags & kDriverOption) ? CxMovieDriver::kOpenOption : 0) |
                          ((m_flags & kSound) ? CxMovieDriver::kSound : 0);
  m_driver = ElkOpenMovie(fileName, driverFlags);
  if (!m_driver) return ReportError(kErrUnknown, "No compatible movie driver found");
  // The driver has reported why it could not open the file.
  if (const int code = m_driver->GetError()) {
    // A failed open leaves no driver, so Play and Update return early.
    m_driver.reset();
    return SetErrorCode(code);
  }
  m_fileName = fileName;
  SetName(fileName);
  // Holds a driver-made surface until it is handed to SetSurface; any early error return deletes
  // it.
  std::unique_ptr<CxDrawSurface> own;  // when the caller gives no surface
  if (!surface) {
    own = m_driver->CreateSurface();
    surface = own.get();
  }
  if (!surface) return ReportError(kErrOutOfMemory);
  // A surface that is already created is used at its own size, without setup.
  if (!surface->IsCreated() && m_driver->SetupSurface(surface, ElkMovieScreenDepth()) != 0)
    return ReportError(kErrUnknown);
  if (own)
    SetSurface(std::move(own), 1);
  else
    BorrowSurface(surface, 1);
  m_frame = 0;
  // Decoding frame 0 at once shows a picture before Play; ElkPlayMovieModal asks for this on
  // colour-keyed movies.
  if (m_flags2 & kShowFirstFrame) {
    CxDecodeRequest request;
    request.surface = surface;
    request.frame = 0;
    m_driver->DecodeFrame(&request);
  }
  if (m_driver->GetFlags() & CxMovieDriver::kAlpha) SetBlitMode(kBlitAlpha);
  Create(0, 0, surface->GetWidth(), surface->GetHeight(), nullptr, 0);
  return m_error;
}

// Stop runs before the driver is released so it can still send "Stop" to the driver.
void CxMovie::Close() {
  Dismiss();
  Stop();
  m_driver.reset();
  FreeSurface();
  m_fileName = "";
}

int CxMovie::Play(bool modal, bool clearFirst) {
  if (m_error != 0 || !m_driver) return m_error;
  // Clearing the final-frame flag keeps the first Update from ending a replayed movie at once.
  m_flags2 &= static_cast<uint8_t>(~kShowedFinalFrame);
  // Backwards from the last frame, whichever frame an earlier play ended on.
  if (IsBackwards()) SetFrame(-1);
  else Rewind();
  if (clearFirst && GetSurface()) {
    // The rectangle's right and bottom are width - 1 and height - 1, so it covers the whole
    // surface.
    const CxRect whole{0, 0, GetSurface()->GetWidth() - 1, GetSurface()->GetHeight() - 1};
    GetSurface()->FillRect(&whole, 0);
  }
  CxDialogBox::Open();
  m_driver->Command("Play", nullptr);
  m_flags |= kPlaying;
  while (IsPaused()) Resume();
  if (!modal) {
    // Shows the first frame now; later frames come from IdleFunction.
    Update();
    return m_error;
  }
  m_flags |= kRunningModal;
  // Something run by the loop may delete the movie: then nothing of it is touched.
  const std::shared_ptr<bool> alive = m_alive;
  DoModal();
  if (!*alive) return 0;
  m_flags &= static_cast<uint8_t>(~kRunningModal);
  // If Update already stopped the movie, Stop finds kPlaying clear and does not notify a second
  // time.
  Stop();
  if (m_flags2 & kHideAfterModal) Dismiss();
  return m_error;
}

int CxMovie::Stop() {
  // Notifies once per play; a repeated Stop only clears the final-frame flag.
  if (m_flags & kPlaying) {
    m_flags &= static_cast<uint8_t>(~kPlaying);
    if (m_driver) m_driver->Command("Stop", nullptr);
    if (m_listener) m_listener->OnMovieStopped(this);
    else if (m_stopCallback) m_stopCallback(this, 0);
  }
  m_flags2 &= static_cast<uint8_t>(~kShowedFinalFrame);
  return m_error;
}

int CxMovie::Update() {
  if (m_error != 0 || !m_driver) return m_error;
  // The final frame was shown on the previous step, so a non-looping movie of N frames ends on
  // step N + 1.
  if (!IsLooping() && (m_flags2 & kShowedFinalFrame)) {
    EndModalLoop();
    Stop();
    return m_error;
  }
  CxLinkedList<CxRect> dirty;
  CxDecodeRequest request;
  request.flags = CxDecodeRequest::kSequential | (HasSound() ? CxDecodeRequest::kTimed : 0);
  request.surface = GetSurface();
  request.frame = m_frame;
  request.dirty = &dirty;
  // Read before decoding: this is the frame the decode is about to show.
  const int shown = m_driver->GetCurrentFrame();
  const int result = m_driver->DecodeFrame(&request);
  // Nothing happens until the frame is due: the movie neither moves on nor
  // counts a frame as shown.
  if (result & CxDecodeRequest::kNotDue) return m_error;
  const int count = m_driver->GetFrameCount();
  // With 10 frames, forwards play is final at shown 9 and backwards play at shown 0.
  const bool final = IsBackwards() ? shown == 0 : shown == count - 1;
  m_flags2 = final ? (m_flags2 | kShowedFinalFrame) : (m_flags2 & ~kShowedFinalFrame);
  // Backwards play seeks one frame back; from 0, SetFrame(-1) wraps to the last frame, so a
  // looping backwards movie starts over.
  if (IsBackwards()) SetFrame(shown - 1);
  else m_frame = m_driver->GetCurrentFrame();
  // Nothing is reported when the movie is hidden or the frame changed nothing.
  if (!dirty.IsEmpty() && IsShown()) {
    if (IsFullRedraw()) {
      Show();
    } else {
      for (const CxRect& rect : dirty) CxDisplayTree::AddDirtyRect(LocalToScreen(rect));
    }
  }
  return m_error;
}

int ElkPlayMovieModal(const char* fileName, int x, int y, bool colourKeyed, bool fullRedraw, bool skippable) {
  CxMovie movie;
  movie.SetShowFirstFrame(colourKeyed);
  movie.SetFullRedraw(fullRedraw);
  movie.SetSkippable(skippable);
  if (movie.Open(fileName, nullptr) == 0) {
    if (colourKeyed) movie.SetTransparentPixelAt(CxPoint{0, 0});
    // The high z-order places the movie above the other children of the root.
    movie.SetZOrder(0x3FFFFFFF);
    movie.AttachToRoot();
    if (x == -1 && y == -1) movie.CenterInParent();
    else movie.SetPosition(x, y, CxDisplayObject::kTopLeft);
    // A colour-keyed movie is not cleared first, so it keeps the frame decoded at Open.
    movie.Play(true, !colourKeyed);
    movie.Close();
  }
  // Also returns the error when Open failed.
  return movie.GetError();
}
