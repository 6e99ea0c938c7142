// The product logo in two variants: a signal trace in a rounded tile, and the word mark.

function logoSvg(ink: string, tile: string, trace: string): string {
  return [
    '<svg xmlns="http://www.w3.org/2000/svg" width="104" height="24" viewBox="0 0 104 24">',
    `<rect x="1" y="1" width="22" height="22" rx="6" fill="${tile}"/>`,
    `<path d="M4.5 13h3l2-5.5 3.5 10 2.5-7 1.5 2.5h2.5" fill="none" stroke="${trace}" stroke-width="2" `,
    'stroke-linecap="round" stroke-linejoin="round"/>',
    `<text x="30" y="17" font-family="IBM Plex Sans, Segoe UI, Helvetica, Arial, sans-serif" font-size="15" `,
    `font-weight="600" letter-spacing="0.4" fill="${ink}">vellox</text>`,
    "</svg>",
  ].join("");
}

const PREFIX = "data:image/svg+xml;base64,";

export const logo_dark_theme = PREFIX + btoa(logoSvg("#f2ebde", "#ff6e5f", "#141210"));
export const logo_light_theme = PREFIX + btoa(logoSvg("#1a1814", "#e85a4f", "#fbf8f2"));
export const logo_alt_text = "Vellox";
