#pragma once
// What a screen reader learns of a panel of stored records: its rows list box reads as a
// table whose rows and cells are the records with the texts the panel draws, whose column
// headers are named by the columns' captions, and whose selected row is the panel's.
// Cells are made when first asked for and kept by row and column until the panel goes.

class QObject;
class TPanelDBList;

// Installs the description once per program; every panel's constructor calls it.
void InstallPanelDBListAccessible();
// Tells a listening screen reader that the selected row of Panel changed.
void AnnounceRowSelection(TPanelDBList* Panel);
