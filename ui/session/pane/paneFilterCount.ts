// The pane's filter counter and whether its pattern compiles, for the filter boxes in the header and the
// split halves. It changes with every fold, so it reaches the boxes by context: the header around them
// is not drawn again for it.
import { createContext } from "react";

export interface PaneFilterCount {
  /** "err", "—" or passing/all. */
  counter: string;
  invalid: boolean;
}

export const PaneFilterCountContext = createContext<PaneFilterCount>({ counter: "—", invalid: false });
