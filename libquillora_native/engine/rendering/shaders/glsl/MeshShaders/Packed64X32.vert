uniform highp mat4 view;
uniform highp mat4 object;
uniform lowp vec4 sourcecolor;
attribute highp vec2 pkdata;
varying lowp vec4 v_color;

void main() {
  v_color = sourcecolor;
  gl_Position = view * object * vec4(pkdata.x, pkdata.y, 1.0, 1.0);
}
