// The window event that clears a pane's console (the shortcut sends it with the pane's id as detail).
export const CLEAR_SCREEN_EVENT = "serial:clear-screen";
