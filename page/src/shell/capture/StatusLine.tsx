import { statusLineText, type StatusLineInput } from "../../sources/statusLine.ts";

export function StatusLine(props: StatusLineInput) {
  return <span class="status-line">{statusLineText(props)}</span>;
}
