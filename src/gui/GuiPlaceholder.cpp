// The GUI library's sources arrive with the windows; this keeps the target non-empty.
namespace cw::gui {
int GuiLibraryVersion() { return 1; }
} // namespace cw::gui
