#pragma once
// Installs the summary, the page setup's margin boxes, the print preview
// and File > Print into the main window's hooks.
void InstallReports();
