// The editors tell the window which of their files hold edits not yet
// saved, so that closing the window then (its close button, a logout,
// SIGTERM) is held once instead of losing them: the window's title says
// that a second close ends the program without saving.
#pragma once

namespace vk {

// The table saved to `file` (a name for the files saved together) was
// changed and differs from what is saved.
void edits_unsaved(const char* file);
// `file` was saved or loaded: the table and the file agree again.
void edits_saved(const char* file);

}  // namespace vk
