/*
 * Points five main-window hooks at the report forms through captureless lambdas, so the host or
 * text comes from the caller at each call.
 */
#include "reports/forms/InstallReports.h"

#include "platform/forms/MainHooks.h"
#include "reports/forms/frmPageSetup.h"
#include "reports/forms/frmPreview.h"
#include "reports/forms/frmShowSummary.h"

// Plain assignments: a repeated call replaces these hooks rather than adding to them.
void InstallReports()
{
    Hooks().ShowSummary = [](ViewHost& host) { ShowSummary(host); };
    Hooks().SetPageSetupMargins = [](const QString& text) { SetPageSetupMargins(text); };
    Hooks().SetPageSetupMarginsWhenNeeded = [](const QString& text) { SetPageSetupMarginsWhenNeeded(text); };
    Hooks().ShowPrintPreview = [](ViewHost& host) { pPreview(host); };
    Hooks().PrintLog = [](ViewHost& host) { PrintLogFromMenu(host); };
}
