#pragma once
// Message boxes without an owner window. Each text is also written to
// stderr, so that a user without a desktop (or a log) still sees it.

namespace platform {

enum class BoxIcon { Information, Exclamation };

void showMessageBox(const char* text, const char* title, BoxIcon icon);
// A Yes/No question; true only for Yes. Without a desktop to ask on, the
// answer is No.
bool askYesNo(const char* text, const char* title);

} // namespace platform
