#pragma once

#include <QString>
#include <QWidget>

namespace varnook {

/// A new widget of type W with its text and the object name it is found by (tests, saved settings).
template <typename W>
W* namedWidget(const char* name, const QString& text, QWidget* parent = nullptr) {
    auto* widget = new W(text, parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace varnook
