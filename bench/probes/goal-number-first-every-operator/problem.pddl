(define (problem every-operator) (:domain recipe)
 (:init (= (eggs) 1) (= (flour) 10))
 (:goal (and (>= (* 2 (eggs)) (flour)) (>= (+ 1 (eggs)) 6) (<= (- 20 (eggs)) 15)
             (<= (/ 24 (eggs)) 5) (> (- (* 3 (flour)) (+ 2 (eggs))) 20))))
