// How the pane sends what the user types: line by line through the input bar, or each key at once.
export type InputMode = "line" | "raw";
