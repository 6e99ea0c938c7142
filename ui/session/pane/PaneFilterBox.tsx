// The pane's filter box bound to the pane's filter, with the rules button in the header's copy.
import { rulesButtonLabel } from "../variables/rulesCount";
import { FilterBox } from "./FilterBox";
import { usePanePut, usePaneView } from "./paneViewState";

interface PaneFilterBoxProps {
  withRules: boolean;
  counter: string;
  invalid: boolean;
  activeRules: number;
}

export function PaneFilterBox({ withRules, counter, invalid, activeRules }: PaneFilterBoxProps) {
  const filter = usePaneView("filter");
  const rulesOpen = usePaneView("rulesOpen");
  const put = usePanePut();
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
}
