uniform highp mat4 view;
uniform highp mat4 object;
uniform lowp vec4 sourcecolor;
attribute highp float pkdata;
varying lowp vec4 v_color;

// X in bits 23..12 and Y in bits 11..0 of the word pkdata * 2^24.
void main() {
  v_color = sourcecolor;
  highp vec4 p = vec4(floor(fract(pkdata) * 4096.0), fract(pkdata * 4096.0) * 4096.0, 1.0, 1.0);
  gl_Position = view * object * p;
}
