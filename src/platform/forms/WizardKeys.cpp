/*
 * Builds the wizards' bar buttons and turns a Return that no control consumed into a press of
 * Finish.
 */
#include "platform/forms/WizardKeys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QString>

QPushButton* NewWizardButton(const QString& name)
{
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setAutoDefault(true);
    return b;
}

bool FinishOnReturn(const QKeyEvent* event, QPushButton* next, QPushButton* finish)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Qt sets KeypadModifier for the keypad's Enter, so that bit is masked out first.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (next->isEnabled() || !finish->isEnabled() || !finish->isVisible())
        return false;
    finish->click();
    return true;
}
