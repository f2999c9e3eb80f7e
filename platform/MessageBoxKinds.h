#pragma once
// What the message boxes (MessageBox.h) and their backends
// (MessageBoxBackend.h) both speak of: the icons, the answers and the test
// handler's type.

namespace platform {

enum class BoxIcon { Information, Exclamation };

enum class BoxAnswer { Yes, No, NoBox };

// Where boxes go instead of the desktop (tests record them); it answers
// questions by its return value.
using MessageBoxHandler = bool (*)(const char* text, const char* title, bool question);

} // namespace platform
