// The adaptive detection engine: same output as the classic one, chosen with `engine: "adaptive"`.
export { detectOnsetsAdaptive, detectOnsetsAdaptiveMono } from "./detect";
