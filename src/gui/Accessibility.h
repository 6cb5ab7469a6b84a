// What screen readers hear of the program's controls beyond Qt's defaults.
#pragma once

namespace cw {

// From now on a combo box is announced by its name (its accessible name, else
// the label it is labelled by) and its value apart: Qt's own interface on
// Linux gives its current item as its name ("500", "Auto"). Once per program.
void InstallAccessibleNames();

} // namespace cw
