// The pane's copy of the extraction rules, read once from local storage and
// written back whole after every change.

import { useStoredSetting } from "../../common/storedSetting";
import { EXTRACT_RULES_SETTING, type ExtractRule } from "./extractRules";

export function useExtractRules(): [ExtractRule[], (rules: ExtractRule[]) => void] {
  return useStoredSetting(EXTRACT_RULES_SETTING);
}
