#pragma once

#include "labeldoc/LabelObject.h"

namespace varnook::test {

/// A text object named and reading `name`, at a fixed place, with the given attributes.
inline LabelObject text(const QString& name, const QString& attributes = {}) {
    return LabelObject{name, kKindText, 100, 100, 1000, 200, name, {}, {}, attributes};
}

}  // namespace varnook::test
