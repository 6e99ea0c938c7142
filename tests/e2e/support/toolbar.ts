import type { Page } from "playwright-core";

/** Opens `device` from the toolbar as a user would: picks it in the port list once listed, then presses Open. */
export async function openPortFromToolbar(page: Page, device: string): Promise<void> {
  await page.locator(`select[aria-label="Port"] option[value="${device}"]`).waitFor({ state: "attached" });
  await page.locator('select[aria-label="Port"]').selectOption(device);
  await page.locator("button.vx-open-btn").click();
}
