import { useEffect, useState } from "preact/hooks";
import type { StatusRecord } from "../../bridge/messages.ts";
import type { ShellModel } from "../model.ts";

/** One value read off the status record; the caller re-renders only when that value changes. */
export function useStatusValue<T extends string | number | boolean>(model: ShellModel, select: (status: StatusRecord) => T): T {
  const [value, setValue] = useState(() => select(model.status));
  useEffect(() => {
    setValue(select(model.status));
    return model.subscribeStatus((status) => setValue(select(status)));
    // The selector is fixed per call site.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [model]);
  return value;
}
