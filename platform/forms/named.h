// Making a control with its designer name as object name, by which the windows
// and their tests find it: Named<QPushButton>("btnConnect", "Co&nnect", owner).
#pragma once

#include <QString>
#include <utility>

namespace platform::forms {

template <class Control, class... Args>
Control* Named(const QString& name, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)...);
    control->setObjectName(name);
    return control;
}

}  // namespace platform::forms
