/*
 * Puts a set of labels on disk for tests of dialogs that pick from a label folder. The constructor
 * sends three valid labels through writeLabel, then adds a label that does not parse, a file that
 * is no label and an empty folder. The dialog helpers look child widgets up by object name and use
 * the result unchecked, so the name has to exist in the dialog.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "TestSupport.h"
#include "base/ProfileFile.h"
#include "base/Settings.h"
#include "labeldoc/LabelFile.h"

namespace varnook::test {

/// Writes a label of one text object whose data type and field set are given.
inline void writeLabel(const QString& path, const QString& dataType, const QString& fieldSet) {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    // The data type and field set travel in the attribute string of a sizeless object placed off
    // the page.
    doc.addObject({"Lab",
                   kKindAttributes,
                   -1000,
                   -1000,
                   0,
                   0,
                   {},
                   {},
                   {},
                   QString("DataSet=%1;FieldSet=%2;").arg(dataType, fieldSet)});
    doc.addObject({"TXT1",
                   kKindText,
                   100,
                   100,
                   2000,
                   300,
                   "Hello",
                   {},
                   {},
                   "FontName=15;ObjectFontName=\"Arial\";FontSize=12;Text=Hello"});
    ASSERT_EQ(writeLabelFile(doc, path), "");
}

/// A folder with three labels: two Custom CSV and one PXOut, plus a broken one.
struct LabelFolder {
    LabelFolder() {
        QDir().mkpath(home.file("labels"));
        writeLabel(home.file("labels/ALPHA.LBL"), "Custom CSV", "Doors");
        writeLabel(home.file("labels/beta.lbl"), "Custom CSV", "Drawers");
        writeLabel(home.file("labels/SAW.LBL"), "PXOut", "Saw");
        home.write("labels/BROKEN.LBL", "{ not json");
        home.write("labels/notes.txt", "not a label");
        QDir().mkpath(home.file("empty"));
    }
    QString text(const QDialog& d, const char* name) {
        return d.findChild<QLabel*>(QLatin1String(name))->text();
    }
    bool okEnabled(const QDialog& d) { return d.findChild<QPushButton*>("BtnOK")->isEnabled(); }

    // Order matters here: ini takes its path from home, and settings is built on ini.
    TempHome home;
    ProfileFile ini{home.file("QUORLB.INI")};
    Settings settings{ini};
};

}  // namespace varnook::test
