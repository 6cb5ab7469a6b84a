/*
 * Replaces Qt's accessible interface for combo boxes with one that reports name and value
 * separately. InstallAccessibleNames registers the factory, Qt calls it when it needs an interface
 * for an object, and NamedComboBox then answers from the live widget.
 */
#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

#include <utility>

namespace cw {

namespace {

// A caption as a name: without its "&" and its trailing " :".
QString Bare(const QString& caption) {
    // "&Width :" becomes "Width :", loses its colon in the loop, and the last trim removes the
    // space that stood before it.
    QString t = QString(caption).remove(QLatin1Char('&')).trimmed();
    while (t.endsWith(QLatin1Char(':')))
        t.chop(1);
    return t.trimmed();
}

class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        const auto* box = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Value)
            return box->currentText();
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (!box->accessibleName().isEmpty())
            return box->accessibleName();
        // Takes the first label whose caption still has text after Bare; a caption of only ":" is
        // passed over.
        for (const auto& [label, relation] : relations(QAccessible::Label)) {
            const QString name = Bare(label->text(QAccessible::Name));
            if (!name.isEmpty())
                return name;
        }
        // With neither an accessible name nor a usable label, the current item is better than an
        // empty name.
        return box->currentText();
    }
    // An action listed here must also be handled in doAction, which passes the others to the base
    // class.
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::showMenuAction();
    }
    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::showMenuAction())
            static_cast<QComboBox*>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Null leaves the object to Qt's other factories.
QAccessibleInterface* ComboBoxFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new NamedComboBox(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibleNames() {
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    QAccessible::installFactory(ComboBoxFactory);
}

} // namespace cw
