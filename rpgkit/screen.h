// The graphics screen of the family's editors: its start, told when it
// fails as the old editors told it, and its end.
#pragma once

namespace rpgkit {

// initgraph with autodetection, then graphresult. On an error: "<what> : "
// and grapherrormsg's text, a key waited for, and false. The old editors
// said "Graphicds error", and so do they still.
bool graphics_start(const char* what = "Graphicds error");

// The chip buffers freed, then the graphics screen cleared and closed.
void graphics_end();
// chartab's and mapedit's end: the text cursor shown again, graphics_end,
// the text screen cleared.
void screen_end();

}  // namespace rpgkit
