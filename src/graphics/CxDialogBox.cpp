#include "graphics/CxDialogBox.h"

#include "base/CxModalLoop.h"
#include "core/CxError.h"
#include "graphics/CxDisplayTree.h"

namespace {

bool IsInSubtree(const CxDisplayObject* node, const CxDisplayObject* object) {
  if (node == object) return true;
  for (const CxDisplayObject* child : node->GetChildren())
    if (IsInSubtree(child, object)) return true;
  return false;
}

}  // namespace

CxDialogBox::CxDialogBox() { m_inputMask = 5; }

CxDialogBox::~CxDialogBox() {
  *m_alive = false;
}

int CxDialogBox::DoModal() {
  if (m_error != 0) return m_error;
  CxModalLoopHost* host = ElkModalLoopHost();
  // Reported without storing: the dialog may still run once an application does.
  if (!host) return ElkReportError(kErrUnknown, "CxDialogBox::DoModal(%s): no main loop runs", GetName().c_str());
  if (m_running)
    return ElkReportError(kErrInvalidArgument, "CxDialogBox::DoModal(%s): already running", GetName().c_str());

  // Clicks made before the dialog appeared must not reach it.
  host->DiscardPendingMessages();
  BeginModal();
  CxDisplayObject* previousFocus = CxDisplayTree::Focus();
  SetFocus();
  m_end = false;
  m_running = true;

  const std::shared_ptr<const bool> alive = AliveToken();
  // A quit already requested before the loop does not end it.
  const bool quittingBefore = host->IsQuitting();
  const int errorsBefore = ElkGetErrorCount();
  while (ElkGetErrorCount() - errorsBefore < kMaxLoopErrors) {
    const bool stop = host->RunIteration();
    if (!*alive) return 0;  // deleted from inside the loop: nothing of it may be touched
    if (stop || m_end || (!quittingBefore && host->IsQuitting())) break;
  }
  m_running = false;

  // The remembered object may have been deleted meanwhile; deleted objects
  // have left the tree, so only one still in it gets the focus back.
  CxDisplayObject* root = CxDisplayTree::Root();
  const bool restore = previousFocus && root && IsInSubtree(root, previousFocus);
  CxDisplayTree::SetFocus(restore ? previousFocus : nullptr);
  ForceEndModal();
  return m_error;
}
