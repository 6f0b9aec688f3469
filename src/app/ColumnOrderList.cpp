/*
 * Gives the captions of the fields a column list does not show, in the order the list reports
 * them.
 */
#include "app/ColumnOrderList.h"

namespace quenby {

std::vector<std::u16string> CompanionTexts(const TMailColumnsList& columns) {
  std::vector<std::u16string> texts;
  for (std::int32_t i = 0; i < columns.AvailableCount(); ++i)
    texts.push_back(MailColumnCaption(columns.AvailableColumn(i)));
  return texts;
}

}  // namespace quenby
