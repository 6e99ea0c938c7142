// What `installTransport` puts into a page: the bindings' transport with the decoders the bindings
// hand it, so a suite calls a command or hears an event checked exactly as the page does.
export * from "../../../ui/bindings/transport";
export * from "../../../ui/bindings/decode";
export * from "../../../ui/bindings/records";
export { receivedChunk } from "../../../ui/bindings/receivedChunk";
