/*
 * Holds the rules behind the people and word filter lists. These cover trimming and cutting
 * selected text, the dialog texts for each list mode, and an editor that loads a list, applies
 * adds and deletes in memory, and stores the list on accept. Three context-menu actions store a
 * selection at once. Each path that stores a list then asks the FilterListReloader, when one is
 * given, to reload a list for the focus page.
 */
#include "reader/reading/SomeBodyRules.h"

#include "store/ThreadDatabase.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

QString Added() {
    return QCoreApplication::translate("SomeBodyRules", "添加成功!");
}

// Besides the ASCII blanks, the no-break space U+00A0 and the ideographic space U+3000 are trimmed
// too.
bool IsSelectionBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x00A0) ||
           c == QChar(0x3000);
}

void Reload(FilterListReloader* reloader, int focusPageNo, int listNo) {
    if (reloader)
        reloader->ReloadList(focusPageNo, listNo);
}

} // namespace

QString TrimSelection(const QString& selected) {
    qsizetype from = 0;
    qsizetype to = selected.size();
    while (from < to && IsSelectionBlank(selected[from]))
        ++from;
    while (to > from && IsSelectionBlank(selected[to - 1]))
        --to;
    return selected.mid(from, to - from);
}

QString CutText(const QString& text, int limit) {
    if (text.size() <= limit)
        return text;
    int length = limit;
    // Steps back one unit so a lone high surrogate is not kept. With limit 3 and a surrogate pair
    // at positions 2 and 3, only 2 units remain.
    if (length > 0 && text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

SomeBodyTexts SomeBodyTextsOf(int mode) {
    switch (mode) {
    case ChosenPeopleList:
        return {QCoreApplication::translate("SomeBodyRules", "设置只看某些人"),
                QCoreApplication::translate("SomeBodyRules", "用户ID"),
                QCoreApplication::translate("SomeBodyRules", "请输入只看用户ID：")};
    case HighlightPeopleList:
        return {QCoreApplication::translate("SomeBodyRules", "设置高亮某些人"),
                QCoreApplication::translate("SomeBodyRules", "用户ID"),
                QCoreApplication::translate("SomeBodyRules", "请输入高亮用户ID：")};
    case BlockedPeopleList:
        return {QCoreApplication::translate("SomeBodyRules", "设置屏蔽某些人"),
                QCoreApplication::translate("SomeBodyRules", "用户ID"),
                QCoreApplication::translate("SomeBodyRules", "请输入屏蔽用户ID：")};
    // Any other mode value, the chosen-words list among them, gets the content texts.
    default:
        return {QCoreApplication::translate("SomeBodyRules", "设置只看某些内容"),
                QCoreApplication::translate("SomeBodyRules", "内容"),
                QCoreApplication::translate("SomeBodyRules", "请输入只看内容：")};
    }
}

SomeBodyEditor::SomeBodyEditor(int mode, QString dbFile, QString starter, int focusPageNo)
    : mode_(mode), dbFile_(std::move(dbFile)), starter_(std::move(starter)),
      focusPageNo_(focusPageNo) {}

void SomeBodyEditor::Load() {
    entries_.clear();
    changed_ = false;
    // A list that cannot be read shows empty.
    if (!ReadSomeBodyList(dbFile_, mode_, entries_))
        entries_.clear();
    // An empty list other than the blocked one gets the starter entry and counts as changed, so
    // accepting the dialog unedited still stores it.
    if (entries_.isEmpty() && mode_ != BlockedPeopleList) {
        entries_.append(starter_);
        changed_ = true;
    }
}

SomeBodyEditor::AddResult SomeBodyEditor::Add(const QString& text) {
    if (text.isEmpty())
        return AddResult::Empty;
    // Duplicates are compared exactly; the text is not trimmed here.
    if (entries_.contains(text))
        return AddResult::AlreadyListed;
    entries_.append(text);
    changed_ = true;
    return AddResult::Added;
}

void SomeBodyEditor::Delete(QList<int> rows) {
    // Sorted and deduplicated first, so a row named twice removes only one entry.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the last to the first, so the earlier rows keep their places.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < entries_.size())
            entries_.removeAt(*it);
    // Marked changed whenever rows were given, even if every one was out of range.
    if (!rows.isEmpty())
        changed_ = true;
}

SomeBodyEditor::AcceptResult SomeBodyEditor::Accept(FilterListReloader* reloader) {
    if (!changed_)
        return AcceptResult::Unchanged;
    // A list emptied by deletes is refused and is not stored.
    if (entries_.isEmpty())
        return AcceptResult::NeedOneEntry;
    // A failed store is not reported; the model reloads what is stored.
    SaveSomeBodyList(dbFile_, entries_, mode_);
    // Storing the highlight list reloads the chosen-people list number instead.
    Reload(reloader, focusPageNo_, mode_ == HighlightPeopleList ? ChosenPeopleList : mode_);
    return AcceptResult::Stored;
}

MenuItemOutcome AddSelectionToList(const QString& dbFile, int focusPageNo, const QString& selected,
                                   int listNo, FilterListReloader* reloader) {
    const QString name = TrimSelection(selected);
    // A selection longer than kMaxNameLength is refused, not cut.
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return {QCoreApplication::translate("SomeBodyRules", "请选择用户名！")};
    QStringList list;
    if (!ReadSomeBodyList(dbFile, listNo, list))
        return {QCoreApplication::translate("SomeBodyRules", "读设置失败!")};
    // A name already listed counts as added, with no write and no reload.
    if (list.contains(name))
        return {Added()};
    list.append(name);
    if (!SaveSomeBodyList(dbFile, list, listNo))
        return {QCoreApplication::translate("SomeBodyRules", "添加失败!")};
    Reload(reloader, focusPageNo, listNo);
    return {Added()};
}

MenuItemOutcome OnlyThisPerson(const QString& dbFile, int focusPageNo, const QString& selected,
                               FilterListReloader* reloader) {
    const QString name = TrimSelection(selected);
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return {QCoreApplication::translate("SomeBodyRules", "请选择用户名！")};
    // Replaces the whole chosen-people list with this one name. When the store fails, a default
    // outcome is returned and no reload happens.
    if (!SaveSomeBodyList(dbFile, {name}, ChosenPeopleList))
        return {};
    Reload(reloader, focusPageNo, ChosenPeopleList);
    return {{}, ChosenPeopleList};
}

MenuItemOutcome OnlySelectedContent(const QString& dbFile, int focusPageNo, const QString& selected,
                                    FilterListReloader* reloader) {
    // Words are cut at kMaxWordLength rather than refused. Unlike a name, the reload here runs
    // even when the store fails.
    const QString word = CutText(TrimSelection(selected), kMaxWordLength);
    if (word.isEmpty())
        return {QCoreApplication::translate("SomeBodyRules", "未选择任何文字！")};
    SaveSomeBodyList(dbFile, {word}, ChosenWordsList); // a failure is ignored
    Reload(reloader, focusPageNo, ChosenWordsList);
    return {{}, ChosenWordsList};
}
