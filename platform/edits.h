// The editors tell the window which of their files hold edits not yet
// saved: the title marks the program ("* itemtab"), and closing the window
// then (its close button, a logout, SIGTERM) is held once instead of losing
// them, as is the editor's own quit key: the title says that a second one
// ends the program without saving.
#pragma once

namespace vk {

// The table saved to `file` (a name for the files saved together) was
// changed and differs from what is saved.
void edits_unsaved(const char* file);
// `file` was saved or loaded: the table and the file agree again, and a
// held quit key is let go once no file holds edits.
void edits_saved(const char* file);

// The editor's quit key (its name in the title, "key a") was read: whether
// the program ends now. Without unsaved edits it does; with them the first
// is held and the title says so, and only the same key read next quits.
// Any other key taken lets the hold go (a click, too, where a program reads
// the mouse), and so does a save.
bool quit_key(const char* name);

}  // namespace vk
