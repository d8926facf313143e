// Modal forms answered from a script, in order: each step names the form it
// expects (its object name) and fills and clicks it. Installed for its lifetime.
#pragma once

#include "form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <deque>
#include <functional>
#include <utility>

class ModalScript {
public:
    using Step = std::function<void(platform::forms::TForm&)>;

    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void Add(const QString& formName, Step step) { steps_.emplace_back(formName, std::move(step)); }
    // The object names of the forms shown, in order.
    QStringList shown;
    // Steps not used yet.
    size_t Pending() const { return steps_.size(); }

private:
    void Answer(platform::forms::TForm& form);
    std::deque<std::pair<QString, Step>> steps_;
};

// Sets the text of the line edit named name inside form.
void Type(platform::forms::TForm& form, const char* name, const QString& text);
// Clicks the push button named name inside form.
void Click(platform::forms::TForm& form, const char* name);
