#include "shared/ui/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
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
        if (t == QAccessible::Name)
            return NameWithContent(QAccessibleWidget::text(t), box()->currentText());
        return QAccessibleWidget::text(t);
    }

    // The entries, in the list that opens.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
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

// Underlines a label while it has the focus, like a link; a frame would take room from the
// text, which fills its label to the pixel.
class FocusUnderline : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            auto *label = static_cast<QLabel *>(watched);
            QFont font = label->font();
            font.setUnderline(event->type() == QEvent::FocusIn);
            label->setFont(font);
        }
        return QObject::eventFilter(watched, event);
    }
};

QAccessibleInterface *NamedComboBoxFactory(const QString &, QObject *object)
{
    auto *box = qobject_cast<QComboBox *>(object);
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
    box->setAccessibleName(name);
    // The list may have been described before the factory was there (filling it does that);
    // the next question then gets the named description.
    if (QAccessibleInterface *described = QAccessible::queryAccessibleInterface(box);
        described && !dynamic_cast<NamedComboBox *>(described))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(described));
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

void MakeLabelPressable(QLabel *label)
{
    label->setFocusPolicy(Qt::StrongFocus);
    label->installEventFilter(new FocusUnderline(label));
}

bool IsPressKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    return key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
           key->key() == Qt::Key_Enter;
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
}

} // namespace vornel
