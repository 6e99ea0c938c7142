// The pane's filter box bound to the pane's filter, with the rules button in the header's copy.
import { memo, useContext } from "react";
import { rulesButtonLabel } from "../variables/rulesCount";
import { FilterBox } from "./FilterBox";
import { PaneFilterCountContext } from "./paneFilterCount";
import { usePanePut, usePaneView } from "./paneViewState";

interface PaneFilterBoxProps {
  withRules: boolean;
  activeRules: number;
}

export const PaneFilterBox = memo(function PaneFilterBox({ withRules, activeRules }: PaneFilterBoxProps) {
  const filter = usePaneView("filter");
  const rulesOpen = usePaneView("rulesOpen");
  const put = usePanePut();
  const { counter, invalid } = useContext(PaneFilterCountContext);
  return (
    <FilterBox filter={filter} onChange={(next) => put("filter", next)} counter={counter} invalid={invalid}>
      {withRules && (
        <button
          type="button"
          className={`vx-pane-button${rulesOpen ? " vx-pane-button-on" : ""}`}
          title="Highlight & variable rules"
          onClick={() => put("rulesOpen", (open) => !open)}
        >
          {rulesButtonLabel(activeRules)}
        </button>
      )}
    </FilterBox>
  );
});
