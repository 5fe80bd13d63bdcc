uniform highp mat4 view;
uniform highp mat4 object;
attribute highp vec2 pkdata;
varying lowp vec4 v_color;

// Per word: coordinate in bits 23..13, 7 bits (alpha, green) in 12..6 and
// 6 bits (red, blue) in 5..0.
void main() {
  highp vec2 seven = floor(fract(pkdata * 2048.0) * 128.0) / 127.0;
  highp vec2 six = floor(fract(pkdata * 262144.0) * 64.0) / 63.0;
  v_color = vec4(six.x, seven.y, six.y, seven.x);
  highp vec4 p = vec4(floor(fract(pkdata) * 2048.0), 1.0, 1.0);
  gl_Position = view * object * p;
}
