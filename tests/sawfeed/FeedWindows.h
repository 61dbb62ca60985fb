#pragma once
// What the feed's window tests share: controls found by name, the stored feed settings.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QWidget>

namespace varnook::test {

/// The child control of that object name; a test fails when there is none.
template <typename T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

/// The settings file from its [CommSpecs] section on.
inline QString section(const QByteArray& ini) {
    const qsizetype at = ini.indexOf("[CommSpecs]");
    return QString::fromUtf8(ini.mid(at));
}

}  // namespace varnook::test
