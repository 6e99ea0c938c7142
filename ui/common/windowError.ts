// The window's one error line: the last failure any part of the page reported, until it is dismissed
// or replaced. Each window (the main one, a detached pane) has its own.
import { create } from "zustand";

export interface WindowErrorState {
  errorText: string | null;
  setError: (text: string | null) => void;
}

export const useWindowError = create<WindowErrorState>()((set) => ({
  errorText: null,
  setError: (errorText) => set({ errorText }),
}));

/** Shows `text` in the window's error bar (null hides it). */
export function showError(text: string | null): void {
  useWindowError.getState().setError(text);
}

/** Hides the window's error bar when it shows a text that `shows` picks; another text stays. */
export function clearErrorIf(shows: (text: string) => boolean): void {
  const { errorText, setError } = useWindowError.getState();
  if (errorText !== null && shows(errorText)) setError(null);
}
