// What screen readers are told about the controls: the drop-down lists' names and choices, and
// changes to what a control says.
#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QComboBox;
class QObject;
class QString;
class QWidget;
QT_END_NAMESPACE

namespace vornel {

// Gives a drop-down list the name a screen reader announces, its label ("ドライブ"), with its
// current entry as its value. Qt names a drop-down list on Linux by its current entry and leaves
// its label to a buddy; these lists have no label beside them. The entries are its children.
void SetComboBoxName(QComboBox *box, const QString &name);

// Marks a drop-down list's current entry as the selected one of the list it opens, where screen
// readers look for the choice; the list marks it itself only while it is open.
void SelectCurrentEntry(QComboBox *box);

// Tells screen readers that what a control says has changed.
void AnnounceNameChange(QObject *control);

// A control's label and what it shows now, as one name: "プレビュー：夕焼け.jpg".
QString NameWithContent(const QString &label, const QString &content);

// Chains the window's controls that take the focus with Tab in reading order: top to bottom,
// and left to right among controls at the same height.
void OrderTabsByLayout(QWidget *window);

} // namespace vornel
