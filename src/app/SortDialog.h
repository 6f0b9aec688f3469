#pragma once
// The sort order of a message list: by columns, subject, sender,
// recipient, date sent or date received, and reversed or not.

namespace quenby {

class TMesgListView;

// OK sets both settings with one re-sort; true when closed with OK.
// Nothing happens without a view.
bool EditMessageSort(TMesgListView* view);

}  // namespace quenby
