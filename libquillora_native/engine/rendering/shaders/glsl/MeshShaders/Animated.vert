uniform highp mat4 view;
uniform highp mat4 object;
uniform highp float time;
attribute highp vec2 positionFrom;
attribute highp vec2 positionTo;
attribute highp vec2 positionTimings;
attribute lowp vec4 sourceColorFrom;
attribute lowp vec4 sourceColorTo;
attribute highp vec2 sourceColorTimings;
varying lowp vec4 v_color;

// How far `time` is through the interval [timings.x, timings.y], clamped.
highp float Progress(highp vec2 timings) {
  return clamp((time - timings.x) / (timings.y - timings.x), 0.0, 1.0);
}

void main() {
  v_color = mix(sourceColorFrom, sourceColorTo, Progress(sourceColorTimings));
  highp vec2 p = mix(positionFrom, positionTo, Progress(positionTimings));
  gl_Position = view * object * vec4(p, 0.0, 1.0);
}
