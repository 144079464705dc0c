// The names, values and change events that screen readers get from the controls.
#include "shared/ui/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QList>
#include <QWidget>

#include <algorithm>

namespace vornel {

namespace {

// A drop-down list named by its accessible name, its current entry as its value.
class NamedComboBox : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }

    // The entries, in the list that opens.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    // The inverse of child(): the view is index 0, and anything else, null included, is -1.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == showMenuAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *NamedComboBoxFactory(const QString &, QObject *object)
{
    auto *box = qobject_cast<QComboBox *>(object);
    // Null declines the object, so Qt goes on to its other factories and an unnamed list keeps its
    // usual description.
    if (!box || box->accessibleName().isEmpty())
        return nullptr;
    return new NamedComboBox(box);
}

} // namespace

void SetComboBoxName(QComboBox *box, const QString &name)
{
    static const bool installed = [] {
        QAccessible::installFactory(NamedComboBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The name goes in before the query below, since the factory declines a list whose name is
    // empty.
    box->setAccessibleName(name);
    // The list may have been described before the factory was there (filling it does that);
    // the next question then gets the named description.
    if (QAccessibleInterface *described = QAccessible::queryAccessibleInterface(box);
        described && !dynamic_cast<NamedComboBox *>(described))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(described));
}

void SelectCurrentEntry(QComboBox *box)
{
    // Built with the box's own column and root, so the row chosen in the box is the same row in
    // its view.
    const QModelIndex current =
        box->model()->index(box->currentIndex(), box->modelColumn(), box->rootModelIndex());
    box->view()->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
}

void AnnounceNameChange(QObject *control)
{
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

QString NameWithContent(const QString &label, const QString &content)
{
    return content.isEmpty() ? label : label + u'：' + content;
}

void OrderTabsByLayout(QWidget *window)
{
    struct Stop
    {
        QPoint at;
        QWidget *widget;
    };
    QList<Stop> stops;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *child : children) {
        // Popups are windows of their own; a control behind a focus proxy is reached through it.
        if (child->window() != window || !child->isVisibleTo(window) || child->focusProxy() ||
            !(child->focusPolicy() & Qt::TabFocus))
            continue;
        stops.append({child->mapTo(window, QPoint(0, 0)), child});
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop &a, const Stop &b) {
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].widget, stops[i].widget);
    // A control that passes its focus to one inside it goes right before that one, where Qt
    // puts it when the focus is first passed on: left where it was made, Tab would come to it,
    // and so to the one inside, out of turn.
    for (QWidget *child : children) {
        QWidget *inside = child->focusProxy();
        if (inside && child->isAncestorOf(inside) && child->window() == window) {
            child->setFocusProxy(nullptr);
            child->setFocusProxy(inside);
        }
    }
}

} // namespace vornel
