#pragma once
// A disabled menu item that explains something (why a command cannot run).
// Explanations can be long, so the item shows them cut to a width a menu
// can take, with the whole text as its tool tip and status tip.

class QAction;
class QString;

namespace quenby {

// Hides the item for an empty text.
void SetMenuNote(QAction* item, const QString& text);

}  // namespace quenby
