// Making a control with its caption and its designer name as object name, by
// which tests and the windows themselves find it.
#pragma once

#include <QString>
#include <QWidget>

template <class Control>
Control* NewNamed(const QString& name, const QString& caption, QWidget* owner) {
    auto* control = new Control(caption, owner);
    control->setObjectName(name);
    return control;
}
