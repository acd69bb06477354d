(define (problem durative) (:domain durative-recipe)
 (:init (= (eggs) 1) (= (flour) 4))
 (:goal (and (baked) (>= (- (* 2 (eggs)) (/ 4 (flour))) 2))))
