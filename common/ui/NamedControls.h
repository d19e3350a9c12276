#pragma once
// Controls created with their names, so every control the forms describe can be
// found by objectName (tests use findChild).

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

namespace velmora {

// A label; named only when a name is given (most labels are plain text).
inline QLabel* label(const QString& text, const QString& name = {}) {
    auto* l = new QLabel(text);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

inline QPushButton* button(const QString& caption, const QString& name) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

inline QRadioButton* option(const QString& caption, const QString& name) {
    auto* b = new QRadioButton(caption);
    b->setObjectName(name);
    return b;
}

inline QCheckBox* checkBox(const QString& caption, const QString& name) {
    auto* b = new QCheckBox(caption);
    b->setObjectName(name);
    return b;
}

}  // namespace velmora
