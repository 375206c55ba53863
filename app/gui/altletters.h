// Alt with a letter is for the windows' controls and menus, never for the
// text. Qt's text fields insert the text of any key that reaches them, so an
// Alt+letter that no enabled control took (Replace before a search has
// results) would be typed into the field with the focus, and the next
// search would quietly look for it.
#pragma once

class QCoreApplication;

namespace lorvane {

// Makes `app` drop every key press with Alt and a character that reaches a
// control: the shortcuts have had it by then, so nothing took it. An open
// menu still reads it as the letter of an item; AltGr (the group switch of
// X11, Ctrl+Alt on Windows-style layouts), an input method and Alt keys
// without a character (Alt+Down) are left alone. Called once for `app`;
// the filter lives as long as it.
void DropUntakenAltLetters(QCoreApplication& app);

}  // namespace lorvane
