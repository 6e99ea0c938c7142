import { describe, expect, it } from "vitest";
import { addExtractRule, parseExtractRules } from "./extractRules";

describe("parseExtractRules", () => {
  it.each<[string, string | null, number]>([
    ["missing", null, 0],
    ["not JSON", "{oops", 0],
    ["not a list", '{"id":"a"}', 0],
    ["entries of another shape dropped", '[{"id":"a","name":"","pattern":"x","unit":"","enabled":true},{"id":1},null]', 1],
    ["plot of the wrong type", '[{"id":"a","name":"","pattern":"x","unit":"","enabled":true,"plot":"yes"}]', 0],
  ])("%s", (_name, stored, count) => {
    expect(parseExtractRules(stored)).toHaveLength(count);
  });
});

it("adds an enabled empty rule without a plot key", () => {
  const [added] = addExtractRule([], "abc1234");
  expect(added).toEqual({ id: "abc1234", name: "", pattern: "", unit: "", enabled: true });
  expect("plot" in added).toBe(false);
});
