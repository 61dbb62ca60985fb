#pragma once

#include <QByteArray>
#include <QString>

namespace varnook::fuzz {

/// CNC program folders: the bytes as an index file "Indice.prg" and as the first bytes of a
/// program file that the folder scan examines.
QString checkProgramList(const QByteArray& bytes);

}  // namespace varnook::fuzz
