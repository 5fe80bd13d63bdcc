uniform highp mat4 view;
uniform highp mat4 object;
attribute highp vec2 position;
attribute lowp vec4 sourcecolor;
varying lowp vec4 v_color;

void main() {
  v_color = sourcecolor;
  gl_Position = view * object * vec4(position, 0.0, 1.0);
}
